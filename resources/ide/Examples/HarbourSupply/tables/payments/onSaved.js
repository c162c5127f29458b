// An invoice whose payments cover its total is paid.
{
    const invoice = record.invoice;
    if (invoice && invoice.paid !== true && (invoice.payments.sum("amount") || 0) >= (invoice.total || 0)) {
        invoice.paid = true;
        invoice.save();
    }
}
