// Every invoice, newest first; "Open Only" narrows it to what is still to be paid.
form.variable.openOnly = false;
form.list.show(database.invoices.orderBy("issuedOn", "desc"));
form.countLabel.value = language.text("{count} invoices", { count: database.invoices.count() });
