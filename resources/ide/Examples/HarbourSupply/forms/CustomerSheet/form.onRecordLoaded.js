// What this customer still owes, above their invoices.
const customer = form.record;
if (!customer) {
    form.outstandingLabel.value = "";
    return;
}
const open = customer.invoices.where("paid", "=", false);
form.outstandingLabel.value = open.count() === 0
    ? language.text("Nothing open")
    : language.text("{count} open · {owed}", {
        count: open.count(),
        owed: new Intl.NumberFormat(undefined, { style: "currency", currency: "EUR" }).format(open.sum("total") || 0),
    });
