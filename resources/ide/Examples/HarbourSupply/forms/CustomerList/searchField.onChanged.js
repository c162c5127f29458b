// Narrows the list on every keystroke: by name, vessel or city.
const term = String(form.searchField.value || "").trim();
const all = database.customers.orderBy("name");
const found = term === "" ? all : all.whereAny((any) => {
    any.where("name", "contains", term);
    any.where("vessel", "contains", term);
    any.where("city", "contains", term);
});
form.list.show(found);
form.countLabel.value = term === ""
    ? language.text("{count} customers", { count: found.count() })
    : language.text("{found} of {count}", { found: found.count(), count: database.customers.count() });
