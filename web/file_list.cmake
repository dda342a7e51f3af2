# Writes site/files.txt: the data files the page loads into the programs'
# folder at start (the course and the default key table), one a line.
file(GLOB data RELATIVE ${SITE} ${SITE}/*.ovl ${SITE}/*.cod ${SITE}/russ_key.tab)
list(SORT data)
list(JOIN data "\n" text)
file(WRITE ${SITE}/files.txt "${text}\n")
