// A new invoice for this customer, opened at once.
const customer = form.record;
if (!customer)
    return;
const invoice = database.invoices.create();
invoice.customer = customer;
invoice.save();
forms.open("InvoiceSheet", invoice);
