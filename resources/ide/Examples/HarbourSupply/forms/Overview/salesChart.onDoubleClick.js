// The reports behind the figures.
reports.openManager();
