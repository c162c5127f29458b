form.list.show(database.suppliers.orderBy("name"));
form.countLabel.value = language.text("{count} suppliers", { count: database.suppliers.count() });
