// Refuses an invoice that falls due before it was issued, whoever saves it.
if (record.issuedOn && record.dueOn && record.dueOn < record.issuedOn)
    throw new Error(language.text("Invoice {number} falls due before it was issued.", { number: record.number }));
