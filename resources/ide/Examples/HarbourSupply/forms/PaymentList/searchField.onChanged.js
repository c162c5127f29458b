// Narrows the list on every keystroke: by method, invoice number or customer.
const term = String(form.searchField.value || "").trim();
const all = database.payments.orderBy("receivedOn", "desc");
const found = term === "" ? all : all.whereAny((any) => {
    any.where("method", "contains", term);
    any.where("invoice.number", "contains", term);
    any.where("invoice.customer.name", "contains", term);
});
form.list.show(found);
form.countLabel.value = language.text("{found} of {count}", { found: found.count(), count: database.payments.count() });
