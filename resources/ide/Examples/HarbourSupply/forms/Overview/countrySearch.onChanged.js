// Narrows the countries on every keystroke: by name, code or currency.
const term = String(form.countrySearch.value || "").trim();
const all = database.countries.orderBy("name");
form.countryList.show(term === "" ? all : all.whereAny((any) => {
    any.where("name", "contains", term);
    any.where("code", "contains", term);
    any.where("currency", "contains", term);
}));
