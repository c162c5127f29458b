// The saved search of what has to be ordered again.
const low = database.products.saved("Running low");
form.list.show(low);
form.countLabel.value = language.text("{count} running low", { count: low.count() });
