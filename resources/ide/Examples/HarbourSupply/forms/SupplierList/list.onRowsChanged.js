form.countLabel.value = language.text("{count} suppliers", { count: database.suppliers.count() });
