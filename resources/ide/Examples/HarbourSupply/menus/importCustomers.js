// Customers from another program's export: the import window matches the columns.
{
    const result = database.customers.importDialog();
    if (result !== null)
        messages.alert(result.summary);
}
