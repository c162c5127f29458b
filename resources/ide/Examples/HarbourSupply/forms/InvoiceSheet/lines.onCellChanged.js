// A quantity typed into the list: the line works out its amount when it is saved, and the
// invoice its total.
const line = event.record;
line.save();
const invoice = form.record;
invoice.total = invoice.lines.sum("amount") || 0;
invoice.save();
form.lines.refresh();
