// Records a payment of the whole total; the payment marks the invoice paid when it is saved.
const invoice = form.record;
if (!invoice || invoice.paid === true)
    return;
const transfer = language.text("Bank transfer");
const card = language.text("Card");
const chosen = messages.confirm(language.text("How was {number} paid?", { number: invoice.number }),
                                [transfer, card, language.text("Cancel")]);
if (chosen !== transfer && chosen !== card)
    return;
const payment = database.payments.create();
payment.invoice = invoice;
payment.amount = invoice.total;
payment.receivedOn = new Date();
payment.method = chosen === card ? "Card" : "Transfer";
payment.save();
form.load(invoice);
