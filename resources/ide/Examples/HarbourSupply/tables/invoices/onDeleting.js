// A paid invoice stays: the books need it.
if (record.paid === true)
    throw new Error(language.text("Invoice {number} is paid, so it cannot be deleted.", { number: record.number }));
