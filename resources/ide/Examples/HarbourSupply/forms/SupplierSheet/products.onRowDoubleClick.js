if (form.products.value)
    forms.open("ProductSheet", form.products.value);
