// The product of a line, in its own window.
const line = form.lines.value;
if (line && line.product)
    forms.open("ProductSheet", line.product);
