form.countLabel.value = language.text("{count} invoices", { count: database.invoices.count() });
