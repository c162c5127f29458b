// Every customer, by name, and how many there are.
form.list.show(database.customers.orderBy("name"));
form.countLabel.value = language.text("{count} customers", { count: database.customers.count() });
