// A product that was sold stays, so that old invoices keep their lines.
if (record.invoiceLines.count() > 0)
    throw new Error(language.text("{title} is on invoices, so it cannot be deleted.", { title: record.title }));
