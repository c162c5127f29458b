// The open invoices, in the invoice list.
forms.open("InvoiceList");
const invoices = forms.window("InvoiceList");
if (invoices) {
    invoices.variable.openOnly = true;
    invoices.list.show(database.invoices.saved("Open invoices"));
    invoices.openButton.value = language.text("Show All");
}
