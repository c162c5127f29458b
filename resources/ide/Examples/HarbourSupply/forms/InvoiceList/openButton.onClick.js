// Switches between every invoice and the saved search of the open ones.
form.variable.openOnly = !form.variable.openOnly;
const shown = form.variable.openOnly ? database.invoices.saved("Open invoices") : database.invoices.orderBy("issuedOn", "desc");
form.list.show(shown);
form.openButton.value = form.variable.openOnly ? language.text("Show All") : language.text("Open Only");
form.countLabel.value = language.text("{found} of {count}", { found: shown.count(), count: database.invoices.count() });
