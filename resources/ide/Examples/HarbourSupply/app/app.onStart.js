// Runs once when the application starts: the start window, and the invoices beside it.
forms.open("Start");
forms.open("InvoiceList");
log("Harbour Supply holds " + database.invoices.count() + " invoices with " + database.invoiceLines.count()
    + " lines for " + database.customers.count() + " customers.");
// The invoice sheet drafts replies with a language model. Without a choice the on-device
// model answers, where the system has one; to use a service instead, name it here, for
// instance a model served on this computer:
// ai.use("custom", { endpoint: "http://localhost:11434/v1", model: "llama3.2" });
