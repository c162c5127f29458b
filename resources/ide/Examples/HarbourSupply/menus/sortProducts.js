// The price list in an order chosen in the sort window.
{
    const sorted = database.products.sortDialog(database.products.all());
    if (sorted !== null && sorted.length > 0)
        reports.print("Price list", sorted);
}
