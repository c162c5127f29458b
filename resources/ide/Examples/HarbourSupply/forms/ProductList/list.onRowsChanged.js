form.countLabel.value = language.text("{count} products", { count: database.products.count() });
