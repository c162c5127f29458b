// Narrows the list on every keystroke: by name or city.
const term = String(form.searchField.value || "").trim();
const all = database.suppliers.orderBy("name");
const found = term === "" ? all : all.whereAny((any) => {
    any.where("name", "contains", term);
    any.where("city", "contains", term);
});
form.list.show(found);
form.countLabel.value = language.text("{found} of {count}", { found: found.count(), count: database.suppliers.count() });
