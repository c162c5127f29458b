// With several invoices marked, how many and what they add up to.
const marked = form.list.selection;
if (marked.length < 2) {
    form.countLabel.value = language.text("{count} invoices", { count: database.invoices.count() });
    return;
}
form.countLabel.value = language.text("{count} marked · {total}", {
    count: marked.length,
    total: new Intl.NumberFormat(undefined, { style: "currency", currency: "EUR" }).format(marked.sum("total")),
});
