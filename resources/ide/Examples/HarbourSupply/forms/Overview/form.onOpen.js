// The figures, the countries and a first quote. The scripts of this window share two
// helpers, kept with the window in form.variable: showFigures works the first page out
// again, showQuote the quote.
// Amounts in the person's own way of writing them; the cards leave the cents out.
const money = new Intl.NumberFormat(undefined, { style: "currency", currency: "EUR" });
const round = new Intl.NumberFormat(undefined, { style: "currency", currency: "EUR", maximumFractionDigits: 0 });
form.variable.money = money;

form.variable.showFigures = () => {
    const today = new Date();
    const open = database.invoices.where("paid", "=", false);
    form.openCard.value = round.format(open.sum("total") || 0);
    form.overdueCard.value = round.format(open.where("dueOn", "<", today).sum("total") || 0);
    const newYear = new Date(today.getFullYear(), 0, 1);
    form.paidCard.value = round.format(database.payments.where("receivedOn", ">=", newYear).sum("amount") || 0);

    const all = database.invoices.count();
    const share = all === 0 ? 0 : Math.round(100 * database.invoices.where("paid", "=", true).count() / all);
    form.paidProgress.value = share;
    form.paidShareLabel.value = language.text("{share} % of all invoices are paid", { share: share });

    // Twelve months up to the latest invoice: invoiced in the chart, received in the line.
    const latest = new Date(database.invoices.maximum("issuedOn") || today);
    const invoiced = [];
    const received = [];
    for (let back = 11; back >= 0; --back) {
        const from = new Date(latest.getFullYear(), latest.getMonth() - back, 1);
        const to = new Date(latest.getFullYear(), latest.getMonth() - back + 1, 1);
        invoiced.push({
            category: from.toLocaleDateString(undefined, { month: "short" }),
            value: database.invoices.where("issuedOn", ">=", from).where("issuedOn", "<", to).sum("total") || 0,
        });
        received.push(database.payments.where("receivedOn", ">=", from).where("receivedOn", "<", to).sum("amount") || 0);
    }
    form.salesChart.show(invoiced);
    form.trend.value = received;
};

form.variable.showQuote = () => {
    const chosen = form.quoteProduct.value;
    const product = chosen === null || chosen === undefined || chosen === ""
        ? null : (typeof chosen === "object" ? chosen : database.products.find(chosen));
    if (!product) {
        form.quoteTotal.value = "";
        form.quoteNote.value = language.text("Choose a product to quote for.");
        form.variable.quoteText = "";
        return;
    }
    const quantity = Math.max(1, Math.round(Number(form.quoteQuantity.value || 1)));
    const asked = Number(form.quoteDiscount.value || 0);
    const discount = asked > 10 && !form.variable.managerApproved ? 10 : asked;
    const delivery = { "To the quay": 20, "On board": 45 }[form.quoteDelivery.value] || 0;
    const total = quantity * (product.price || 0) * (1 - discount / 100) + delivery;
    form.quoteTotal.value = money.format(total);
    form.quoteNote.value = discount < asked
        ? language.text("More than 10 % off needs the manager's code.")
        : language.text("{quantity} × {price}, {discount} % off, {delivery} for delivery", {
            quantity: quantity, price: money.format(product.price || 0), discount: discount, delivery: money.format(delivery),
        });
    form.variable.quoteText = quantity + " × " + product.title + " (" + product.itemNumber + "): " + money.format(total)
        + (form.quotePayment.value === "On account" ? " — " + language.text("on account, due in 30 days") : "");
};

// What falls due between two days, and how much of it is still open.
form.variable.showDue = (from, to) => {
    const due = database.invoices.where("dueOn", ">=", from).where("dueOn", "<", to);
    form.dueLabel.value = language.text("{count} invoices fall due in this stretch; {open} of that is still open.", {
        count: due.count(), open: money.format(due.where("paid", "=", false).sum("total") || 0),
    });
};

form.variable.managerApproved = false;
form.variable.showFigures();
const today = new Date();
form.variable.showDue(new Date(today.getFullYear(), today.getMonth(), 1), new Date(today.getFullYear(), today.getMonth() + 1, 1));
form.countryList.show(database.countries.orderBy("name"));
form.quoteProduct.value = database.products.orderBy("title").first().id;
form.quoteQuantity.value = 1;
form.quoteDelivery.value = "To the quay";
form.quotePayment.value = "Card";
form.variable.showQuote();
