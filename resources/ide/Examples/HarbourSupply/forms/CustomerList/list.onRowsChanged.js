form.countLabel.value = language.text("{count} customers", { count: database.customers.count() });
