reports.open('All');
