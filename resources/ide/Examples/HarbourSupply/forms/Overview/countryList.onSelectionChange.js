// How many customers the chosen country has.
const country = form.countryList.value;
form.countryHint.value = country
    ? language.text("{count} customers in {country} — double-click to list them.", {
        count: country.customers.count(), country: country.name,
    })
    : language.text("Double-click a country to see its customers.");
