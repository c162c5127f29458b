// The invoice of the line comes to the sum of its lines. Table scripts run as they stand,
// not inside a function, so what they declare stays inside a block of its own.
{
    const invoice = record.invoice;
    if (invoice) {
        const total = invoice.lines.sum("amount") || 0;
        if (invoice.total !== total) {
            invoice.total = total;
            invoice.save();
        }
    }
}
