// Narrows the list on every keystroke: by title, stock number or category.
const term = String(form.searchField.value || "").trim();
const all = database.products.orderBy("itemNumber");
const found = term === "" ? all : all.whereAny((any) => {
    any.where("title", "contains", term);
    any.where("itemNumber", "contains", term);
    any.where("category", "contains", term);
});
form.list.show(found);
form.countLabel.value = language.text("{found} of {count}", { found: found.count(), count: database.products.count() });
