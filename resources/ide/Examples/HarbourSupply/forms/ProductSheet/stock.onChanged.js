const stock = Number(form.stock.value || 0);
form.stockLabel.value = stock < 10 ? language.text("Running low — order more.") : "";
