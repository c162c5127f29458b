const supplier = form.record;
form.productCountLabel.value = supplier ? language.text("{count} products", { count: supplier.products.count() }) : "";
