// A line added or removed changes what the invoice comes to.
const invoice = form.record;
if (invoice) {
    invoice.total = invoice.lines.sum("amount") || 0;
    invoice.save();
}
