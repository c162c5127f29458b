// Runs once when the application starts: the start window, and the invoices beside it.
forms.open("Start");
forms.open("InvoiceList");
log("Harbour Supply holds " + database.invoices.count() + " invoices with " + database.invoiceLines.count()
    + " lines for " + database.customers.count() + " customers.");
