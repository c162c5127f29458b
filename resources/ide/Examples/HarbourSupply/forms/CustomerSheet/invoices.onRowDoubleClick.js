if (form.invoices.value)
    forms.open("InvoiceSheet", form.invoices.value);
