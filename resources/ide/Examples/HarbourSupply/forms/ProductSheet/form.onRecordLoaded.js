// A word beside the stock when it runs low.
const product = form.record;
const stock = product ? product.stock || 0 : 0;
form.stockLabel.value = stock < 10 ? language.text("Running low — order more.") : "";
