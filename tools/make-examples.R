# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the example data sets of data/examples/ from R's datasets package:
#     Rscript tools/make-examples.R data/examples
# Native files: the version line, three factor lines (levels:name:level names:w|b), the
# reserved line, then one row of tab-separated cells per observation (between designs) or
# subject (within-subject factors), conditions with factor A varying slowest; CR LF line ends.
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args)) args[1] else "data/examples"

native <- function(file, factors, rows) {
    lines <- "#Version:B"
    for (i in 1:3) {
        if (i <= length(factors)) {
            f <- factors[[i]]
            lines <- c(lines, paste0("#Factor", i, ":", length(f$levels), ":", f$name, ":",
                                     paste(f$levels, collapse = ":"), ":", f$kind))
        } else {
            lines <- c(lines, paste0("#Factor", i, ":0:", LETTERS[i], ":", factors[[1]]$kind))
        }
    }
    lines <- c(lines, "#UNUSEDv:2")
    cells <- apply(rows, 1, function(r) paste(as.character(r),
                                              collapse = "\t"))
    con <- file(file.path(out, file), "wb")
    writeLines(c(lines, cells), con, sep = "\r\n")
    close(con)
}

# PlantGrowth: dried weight of plants, a control and two treatments, 10 plants each.
pg <- PlantGrowth
native("plant-growth.vrz",
       list(list(name = "group", levels = levels(pg$group), kind = "b")),
       sapply(levels(pg$group), function(g) pg$weight[pg$group == g]))

# warpbreaks: breaks per loom, wool type x tension, 9 looms each.
wb <- warpbreaks
conds <- expand.grid(tension = levels(wb$tension), wool = levels(wb$wool))[, c("wool", "tension")]
native("warp-breaks.vrz",
       list(list(name = "wool", levels = levels(wb$wool), kind = "b"),
            list(name = "tension", levels = levels(wb$tension), kind = "b")),
       sapply(seq_len(nrow(conds)), function(i)
           wb$breaks[wb$wool == conds$wool[i] & wb$tension == conds$tension[i]]))

# Indometh: plasma concentration of indometacin in 6 subjects at 11 times (hours).
ind <- as.data.frame(Indometh)
times <- sort(unique(ind$time))
subjects <- sort(unique(as.integer(as.character(ind$Subject))))
native("indometacin.vrz",
       list(list(name = "hours", levels = as.character(times), kind = "w")),
       t(sapply(subjects, function(s) sapply(times, function(h)
           ind$conc[as.integer(as.character(ind$Subject)) == s & ind$time == h]))))

# CO2: CO2 uptake of 12 grass plants, Type x Treatment between, 7 concentrations within.
co2 <- as.data.frame(CO2)
concs <- sort(unique(co2$conc))
rows <- NULL
for (k in 1:3) {
    row <- c()
    for (type in levels(co2$Type)) for (treat in levels(co2$Treatment)) {
        plants <- unique(as.character(co2$Plant[co2$Type == type & co2$Treatment == treat]))
        plant <- sort(plants)[k]
        row <- c(row, sapply(concs, function(cc) co2$uptake[co2$Plant == plant & co2$conc == cc]))
    }
    rows <- rbind(rows, row)
}
native("co2-uptake.vrz",
       list(list(name = "Type", levels = levels(co2$Type), kind = "b"),
            list(name = "Treatment", levels = levels(co2$Treatment), kind = "b"),
            list(name = "conc", levels = as.character(concs), kind = "w")),
       rows)

# sleep: extra hours of sleep of 10 patients under two drugs, as a long table the way a
# spreadsheet in a German or French locale saves it: semicolons and decimal commas.
sl <- sleep
long <- data.frame(patient = paste0("p", sl$ID), drug = paste0("drug", sl$group),
                   extra = sub(".", ",", format(sl$extra, trim = TRUE), fixed = TRUE))
con <- file(file.path(out, "sleep-long.csv"), "wb")
writeLines(c("patient;drug;extra", paste(long$patient, long$drug, long$extra, sep = ";")), con,
           sep = "\r\n")
close(con)
