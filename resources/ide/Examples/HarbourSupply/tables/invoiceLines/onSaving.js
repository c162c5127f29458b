// A line comes to its quantity times its unit price; a new line takes the product's price.
if ((record.unitPrice === null || record.unitPrice === undefined) && record.product)
    record.unitPrice = record.product.price;
if (!record.description && record.product)
    record.description = record.product.title;
record.amount = Math.round((record.quantity || 0) * (record.unitPrice || 0) * 100) / 100;
