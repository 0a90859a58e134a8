# SPDX-License-Identifier: GPL-3.0-or-later
# Reference values of tests/engine/TypeThreeTest.cpp: car::Anova(type = 3) with sum-to-zero
# contrasts on the data of tests/data/engine/type_three_cases.txt (written there from cases.json,
# the same values). Between-only designs: Anova(lm(y ~ A * B ...), type = 3); designs with a
# within factor: the univariate tests of Anova(mlm, idata, idesign, type = 3), and the
# Greenhouse-Geisser epsilons of their sphericity corrections.
suppressMessages(library(car)); library(jsonlite)
options(contrasts=c("contr.sum","contr.poly"))
cases <- fromJSON("cases.json", simplifyVector=FALSE)
for (cs in cases) {
  f <- cs$factors; nf <- length(f); names <- c("A","B","C")[1:nf]
  lev <- sapply(f, function(x) x[[1]]); within <- sapply(f, function(x) x[[2]])
  bn <- names[!within]; wn <- names[within]
  blev <- lev[!within]; wlev <- lev[within]
  # between cells: first factor slowest
  grid <- expand.grid(rev(lapply(blev, function(l) factor(1:l))))
  grid <- grid[, rev(seq_along(blev)), drop=FALSE]; colnames(grid) <- bn
  rows <- list(); Y <- NULL; G <- NULL
  for (g in seq_along(cs$cells)) for (s in cs$cells[[g]]) { Y <- rbind(Y, unlist(s)); G <- rbind(G, grid[g,,drop=FALSE]) }
  d <- as.data.frame(G); for (b in bn) d[[b]] <- factor(d[[b]])
  fml <- as.formula(paste("Y ~", paste(bn, collapse="*")))
  if (length(wn) == 0) {
    d$y <- Y[,1]; fit <- lm(as.formula(paste("y ~", paste(bn, collapse="*"))), data=d)
    a <- Anova(fit, type=3)
    cat(cs$name, "\n"); 
    for (t in rownames(a)) if (!(t %in% c("(Intercept)","Residuals"))) cat(sprintf("  %s SS=%.17g df=%d ESS=%.17g edf=%d\n", t, a[t,"Sum Sq"], a[t,"Df"], a["Residuals","Sum Sq"], a["Residuals","Df"]))
  } else {
    fit <- lm(fml, data=d)
    wgrid <- expand.grid(rev(lapply(wlev, function(l) factor(1:l))))
    wgrid <- wgrid[, rev(seq_along(wlev)), drop=FALSE]; colnames(wgrid) <- wn
    a <- Anova(fit, idata=wgrid, idesign=as.formula(paste("~", paste(wn, collapse="*"))), type=3)
    u <- summary(a, multivariate=FALSE)$univariate.tests
    cat(cs$name, "\n")
    for (t in rownames(u)) if (t != "(Intercept)") cat(sprintf("  %s SS=%.17g df=%d ESS=%.17g edf=%d\n", t, u[t,"Sum Sq"], u[t,"num Df"], u[t,"Error SS"], u[t,"den Df"]))
  }
}
cat("GG\n")
for (cs in cases) {
  f <- cs$factors; nf <- length(f); names <- c("A","B","C")[1:nf]
  lev <- sapply(f, function(x) x[[1]]); within <- sapply(f, function(x) x[[2]])
  if (!any(within)) next
  bn <- names[!within]; wn <- names[within]; blev <- lev[!within]; wlev <- lev[within]
  grid <- expand.grid(rev(lapply(blev, function(l) factor(1:l)))); grid <- grid[, rev(seq_along(blev)), drop=FALSE]; colnames(grid) <- bn
  Y <- NULL; G <- NULL
  for (g in seq_along(cs$cells)) for (s in cs$cells[[g]]) { Y <- rbind(Y, unlist(s)); G <- rbind(G, grid[g,,drop=FALSE]) }
  d <- as.data.frame(G); for (b in bn) d[[b]] <- factor(d[[b]])
  fit <- lm(as.formula(paste("Y ~", paste(bn, collapse="*"))), data=d)
  wgrid <- expand.grid(rev(lapply(wlev, function(l) factor(1:l)))); wgrid <- wgrid[, rev(seq_along(wlev)), drop=FALSE]; colnames(wgrid) <- wn
  a <- Anova(fit, idata=wgrid, idesign=as.formula(paste("~", paste(wn, collapse="*"))), type=3)
  s <- suppressWarnings(summary(a, multivariate=FALSE))
  pa <- s$pval.adjustments; if (is.null(pa)) next
  for (t in rownames(pa)) cat(sprintf("  %s %s GG=%.17g\n", cs$name, t, pa[t,"GG eps"]))
}
