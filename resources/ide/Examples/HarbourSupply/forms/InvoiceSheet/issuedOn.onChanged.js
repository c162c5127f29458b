// Thirty days to pay, unless a due date was set already.
const invoice = form.record;
if (invoice && invoice.issuedOn && !invoice.dueOn)
    invoice.dueOn = new Date(new Date(invoice.issuedOn).getTime() + 30 * 24 * 60 * 60 * 1000);
