// A customer who still owes money is only set inactive on purpose.
const customer = form.record;
if (customer && customer.active === false && customer.invoices.where("paid", "=", false).count() > 0)
    return messages.confirm(language.text("This customer still has open invoices. Set them inactive all the same?"));
return true;
