// Find invoices with the find window, starting from the open ones, then export what was
// found. Menu scripts run as they stand, so what they declare stays inside a block.
{
    const found = database.invoices.findDialog("Open invoices");
    if (found !== null && found.length > 0)
        found.exportDialog();
}
