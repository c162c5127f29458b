// With several payments marked, what they add up to.
const marked = form.list.selection;
if (marked.length < 2) {
    form.countLabel.value = language.text("{count} payments", { count: database.payments.count() });
    return;
}
form.countLabel.value = language.text("{count} marked · {total}", {
    count: marked.length,
    total: new Intl.NumberFormat(undefined, { style: "currency", currency: "EUR" }).format(marked.sum("amount")),
});
