// Nothing in the store is given away.
if (event.value !== null && event.value !== undefined && Number(event.value) < 0) {
    form.price.markAsProblem(language.text("A price cannot be below zero."));
    return false;
}
form.price.markAsProblem(null);
return true;
