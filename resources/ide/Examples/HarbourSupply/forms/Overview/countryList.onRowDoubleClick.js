// The customers of the country, in the customer list.
const country = form.countryList.value;
if (!country)
    return;
forms.open("CustomerList");
const customers = forms.window("CustomerList");
if (customers) {
    const found = database.customers.where("country", "=", country).orderBy("name");
    customers.list.show(found);
    customers.countLabel.value = language.text("{count} in {country}", { count: found.count(), country: country.name });
}
