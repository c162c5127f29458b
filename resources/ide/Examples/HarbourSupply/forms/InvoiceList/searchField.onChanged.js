// Narrows the list on every keystroke: by number, or by the customer's name.
const term = String(form.searchField.value || "").trim();
const shown = form.variable.openOnly ? database.invoices.saved("Open invoices") : database.invoices.orderBy("issuedOn", "desc");
const found = term === "" ? shown : shown.whereAny((any) => {
    any.where("number", "contains", term);
    any.where("customer.name", "contains", term);
});
form.list.show(found);
form.countLabel.value = language.text("{found} of {count}", { found: found.count(), count: database.invoices.count() });
