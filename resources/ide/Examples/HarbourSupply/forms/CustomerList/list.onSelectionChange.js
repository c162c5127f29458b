// With several customers marked, how many and what they still owe.
const marked = form.list.selection;
if (marked.length < 2) {
    form.countLabel.value = language.text("{count} customers", { count: database.customers.count() });
    return;
}
let owed = 0;
for (const customer of marked)
    owed += customer.invoices.where("paid", "=", false).sum("total") || 0;
form.countLabel.value = language.text("{count} marked · {owed} open", {
    count: marked.length,
    owed: new Intl.NumberFormat(undefined, { style: "currency", currency: "EUR" }).format(owed),
});
