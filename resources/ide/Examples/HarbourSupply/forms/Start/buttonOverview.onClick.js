forms.open("Overview");
