// A new invoice: the next number, issued today, thirty days to pay.
{
    const last = database.invoices.orderBy("number", "desc").first();
    const next = last ? Number(String(last.number).replace(/\D/g, "")) + 1 : 1;
    const today = new Date();
    record.number = "INV-" + String(next).padStart(5, "0");
    record.issuedOn = today;
    record.dueOn = new Date(today.getTime() + 30 * 24 * 60 * 60 * 1000);
    record.paid = false;
    record.total = 0;
}
