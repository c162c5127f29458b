// Every product by its stock number.
form.list.show(database.products.orderBy("itemNumber"));
form.countLabel.value = language.text("{count} products", { count: database.products.count() });
