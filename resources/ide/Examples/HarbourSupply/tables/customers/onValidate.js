// A credit limit is never below nothing.
if (record.creditLimit !== null && record.creditLimit !== undefined && record.creditLimit < 0)
    throw new Error(language.text("The credit limit of {name} cannot be below zero.", { name: record.name }));
